#pragma once
// Message and question boxes and the waits they share: informing boxes
// that end with "Press any key to continue", short notices that pause for
// a few seconds or until a key, and yes/no questions as a key prompt or as
// a two-entry menu. Every box saves the screen first and restores it.

#include <string>
#include <vector>

namespace quillon::ui {

// Waits n seconds or until a key, which is consumed (both bytes of an
// extended key). Idle work runs meanwhile.
void pauseSeconds(int n);

// Reads one key, both bytes of an extended one, and drops it.
void waitAnyKey();

// A message box. Lines are centred on the screen; the stressed line is
// drawn in the emphasised colour. Geometry 0 means centred and just large
// enough for the text.
struct MessageBox {
    std::string title;  // no title when empty
    std::vector<std::string> lines;
    int stress_line = -1;  // index into lines
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int first_row = 0;  // row of the first line; 0: two rows under the top
};

// Dialog colours (slots 35 body, 36 title, 37 text, 38 stressed text).
void drawMessageBox(const MessageBox& box, bool with_press_line);
// Informs: the box with "Press any key to continue" two rows under the
// message; waits for a key; restores the screen.
void informBox(const MessageBox& box);
// A short notice: the box for seconds or until a key; restores the screen.
void noticeBox(const MessageBox& box, int seconds);

enum class Answer { Yes, No, Escape };

// Reads keys until an answer: Enter or Y yes, N no; Escape answers only
// when escape_answers is set; other keys are ignored (Alt-J opens the
// command interpreter).
Answer waitYesNo(bool escape_answers);
// A question box in question colours (slots 40 body, 41 title, 43
// question) with a one-line question such as "Save settings? (Y/n)";
// restores the screen.
Answer questionBox(const std::string& title, const std::string& question, bool escape_answers);
// A question as a two-entry menu in dialog colours: yes first and
// highlighted, Up and Down toggle, hot keys choose, Escape means no. The
// box is sized by the longest of the three texts and starts at top_row.
bool yesNoMenu(const std::string& title, const std::string& yes, const std::string& no,
               int top_row);

}  // namespace quillon::ui
