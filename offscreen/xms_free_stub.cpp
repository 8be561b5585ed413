// Stand-in until the off-screen memory interface provides XmsFree.
#include "offscreen/xms.h"

#include "platform/xms_driver.h"

void XmsFree(uint16_t handle) { platform::XmsFreeBlock(platform::XmsGetEntry(), handle); }
