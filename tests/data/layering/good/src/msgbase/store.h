#pragma once
#include "platform/dos_files.h"
#include "msgbase/packet.h"
