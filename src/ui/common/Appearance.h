#pragma once

#include "core/model/ModelEnums.h"

#include <QFlags>
#include <QWidget>

// What a window shows its content with: the sizes of the interface scale, the texts of the language in force
// and the colours of the palette. A window hears of a change once and pushes it down to its parts in an
// order it writes once, so a part measured after another always finds that one done.
struct Appearance {
    enum class Aspect { scale = 0x1, language = 0x2, palette = 0x4 };
    Q_DECLARE_FLAGS(Aspects, Aspect)
    static constexpr Aspects every{Aspect::scale, Aspect::language, Aspect::palette};
    // What sizes and texts are read again for.
    static constexpr Aspects sizesOrTexts{Aspect::scale, Aspect::language};

    UIScale scale = UIScale::comfortable;
    // What is new since the last push; a part does only the work these ask for.
    Aspects changed = every;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(Appearance::Aspects)

// A part that follows the appearance its owner pushes to it, rather than listening to the settings, the
// language and the palette on its own.
class AppearanceFollower {
public:
    virtual void applyAppearance(const Appearance &appearance) = 0;

protected:
    ~AppearanceFollower() = default;
};

// Hands `appearance` to `part` if it follows one; parts that do not are left as they are.
inline void pushAppearance(QWidget *part, const Appearance &appearance) {
    if (auto *follower = dynamic_cast<AppearanceFollower *>(part))
        follower->applyAppearance(appearance);
}
