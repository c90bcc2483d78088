#pragma once

// The calls a benchmark attributes a window's time to, counted without a counter in the
// program: the linker sends every call of these functions made from another object file of
// the program through a wrapper here (the executable is linked with -Wl,--wrap, see
// CMakeLists.txt), which counts it and the time it took.
//   settings: quill::ui::settings::readSection (the captions file read)
//   rights:   quill::ui::rights::registerPlace and roleRight (a place registered, a right read)

#include <QtGlobal>

namespace quill::bench::calls {

struct Count
{
    int calls = 0;
    qint64 ns = 0;
};

Count &settings();
Count &rights();
// Both back to zero.
void reset();

} // namespace quill::bench::calls
