/*
 * Holds the one search switch, built clear on first call.
 */
#include "reader/reader_search.h"

namespace quillon::reader {

ReaderSearch& readerSearch() {
    static ReaderSearch search;
    return search;
}

}  // namespace quillon::reader
