// A user who presses Cancel on the progress dialog once its gauge has moved past a given position,
// with a clock that lets every progress update through.
#pragma once

namespace octest
{
class CancellingUser
{
public:
    // Cancel is pressed at the first update that shows a gauge position beyond `position` (with
    // the gauge's range set to 100), if the dialog has a Cancel button.
    explicit CancellingUser(int position);
    ~CancellingUser();
    CancellingUser(const CancellingUser&) = delete;
    CancellingUser& operator=(const CancellingUser&) = delete;

    // Whether Cancel was pressed, and how often the dialog was updated since: an operation that
    // goes on after Cancel goes on updating it.
    bool Pressed() const;
    int UpdatesSincePressed() const;
};
}  // namespace octest
