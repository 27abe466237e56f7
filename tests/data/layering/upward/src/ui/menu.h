#pragma once
#include "platform/console.h"
#include "reader/reader_screen.h"
