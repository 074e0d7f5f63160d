#pragma once

// A content that can give up height (a list that scrolls) or width rather than reach past the screen it
// shows on. Its window tells it the room it has once the window knows its screen; until then it has no
// limit.
class AvailableRoomTaker {
public:
    virtual void setAvailableWidth(int width) = 0;
    virtual void setAvailableHeight(int height) = 0;

protected:
    ~AvailableRoomTaker() = default;
};
