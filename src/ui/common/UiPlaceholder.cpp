// The interface library is filled by the popover, editor and settings windows.
namespace zorvane::ui {
int placeholder() { return 0; }
} // namespace zorvane::ui
