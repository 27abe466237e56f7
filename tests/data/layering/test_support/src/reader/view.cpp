#include "reader/view.h"
#include "support/reader_fixture.h"
