// The Hippo builder of the tests, compiled into this tool like the other
// families' builders.
#include "support/hippo_builder.cpp"
#include "support/archive_builders.cpp"
