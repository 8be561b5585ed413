// The expanded-memory interface of the library. Each operation is one
// request of the EMS driver (int 67h); any failure ends the program on the
// text screen with "EMM:Critical Error", or "Error:Out of expanded memory"
// when an allocation asks for more pages than the system has. Only
// EmsPresent may be called without a driver.
#pragma once
#include <cstdint>
#include <span>

// -1 when the int 67h vector's segment holds the device name "EMMXXXX0".
int16_t EmsPresent();
// A handle of bytes / 16384 + 1 pages (a whole multiple gets one page more).
uint16_t EmsAlloc(int32_t bytes);
// Releases a handle and its pages.
void EmsFree(uint16_t handle);
// The driver's version as a number: 40h reads 4.0, 32h reads 3.2.
float EmsVersion();
// The BCD version byte read as its text "H.L", the way numeric input stops
// at the first character that cannot belong to a number.
float EmsVersionNumber(uint8_t bcd);
// How many physical pages can be mapped.
int16_t EmsMappablePageCount();
// Fills `array` with (segment, physical page) word pairs, as many as fit.
void EmsMappablePages(std::span<uint8_t> array);
// Shows a logical page of the handle in a physical page of the frame.
void EmsMapPage(uint16_t handle, int16_t physicalPage, int16_t logicalPage);
// Segment of the 64 KB page frame.
uint16_t EmsPageFrame();
// Pages of 16 KB the system has, and those not yet allocated.
uint16_t EmsTotalPages();
uint16_t EmsFreePages();
