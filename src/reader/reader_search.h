#pragma once
// The reader's search switch: on while a search filter hides messages
// (status bit 0x8000) in the list the reader shows. The search words it
// highlights are the painter's activeSearchWords() (text_painter.h).

namespace quillon::reader {

struct ReaderSearch {
    bool active = false;
};

ReaderSearch& readerSearch();

}  // namespace quillon::reader
