#pragma once
// Subsystem 3's commands join the main window's menus and toolbar.

namespace vv {

class Dekora2;

void installViewers(Dekora2* main);

} // namespace vv
