#pragma once
#include <string>
#include "ui/screen.h"
#include "msgbase/packet.h"
#include "reader/other.h"
