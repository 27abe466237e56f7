// The OMEN builder of the tests, compiled into this tool like the Blue Wave
// and QWK ones (its file writer is the one qwk_fixture_builder.cpp gives).
#include "support/omen_builder.cpp"
