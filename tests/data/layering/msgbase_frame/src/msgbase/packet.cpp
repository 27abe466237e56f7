#include "msgbase/packet.h"
#include "frame/config_record.h"
