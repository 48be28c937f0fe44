// web_exports.h - the page's recording, figures and shared runs: what the web backend tells the
// recorder, and (in web_exports.cpp) the functions the page calls.
#pragma once

#include <cstdint>

namespace host {

// The picture the page has just presented (nullptr registers in text mode) is on screen from now;
// `onAGridMoment` as recorder::Show has it.
void RecordPresented(const uint8_t* picture, const uint8_t* registers, bool onAGridMoment);
// The program ends: a running recording is written.
void StopRecording();

}  // namespace host
