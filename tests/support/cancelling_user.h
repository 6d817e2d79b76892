// A user at the progress dialog who presses Cancel when told to, with a clock that lets every
// progress update through.
#pragma once

#include <functional>

namespace octest
{
// Makes every reading of the progress clock a second later than the one before, so that no
// progress update is held back; never behind the real clock, which an earlier test may have
// given the application's last update.
void UseSteppingClock();

class CancellingUser
{
public:
    // `press` is asked at each update of the dialog, with the gauge position it shows (of 100) and
    // whether the dialog has a Cancel button, until it answers true: Cancel is pressed then.
    explicit CancellingUser(std::function<bool(int position, bool hasCancel)> press);
    // Cancel is pressed at the first update that shows the gauge beyond `position`, on a dialog
    // with a Cancel button.
    explicit CancellingUser(int position);
    ~CancellingUser();
    CancellingUser(const CancellingUser&) = delete;
    CancellingUser& operator=(const CancellingUser&) = delete;

    bool Pressed() const;
    // The updates shown, and those since Cancel was pressed: an operation that goes on after
    // Cancel goes on updating the dialog.
    int Updates() const;
    int UpdatesSincePressed() const;
};
}  // namespace octest
