#include "ui/hooks.h"

#include "ui/dialogs.h"

namespace quillon::ui {

namespace {
// Long enough to read, short enough not to be in the way.
constexpr int kNoticeSeconds = 2;
}  // namespace

void notAvailableYet() {
    MessageBox box;
    box.lines = {kNotAvailableYet};
    noticeBox(box, kNoticeSeconds);
}

}  // namespace quillon::ui
