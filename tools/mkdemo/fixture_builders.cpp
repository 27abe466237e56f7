// The Blue Wave builder of the tests, compiled into this tool: the demo
// packets are written by the same code the tests trust.
#include "support/bluewave_builder.cpp"
