#pragma once

// What the external-request handling needs of the popover's owner.
class PopoverHost {
public:
    virtual ~PopoverHost() = default;
    // False until launching has finished and the popover exists; requests are queued until then.
    virtual bool hasPopover() const = 0;
    // Shows the popover; when it is shown already, only counts one more opening on the keyboard bridge.
    virtual void ensurePopoverShown() = 0;
};
