#pragma once

// The onboarding window's symbols, colours and fonts, from the palette, the application
// font and the brand colour. Symbols come from the icon theme where it has a standard name,
// else they are painted, so none is ever an empty square.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>

class QPushButton;
class QLabel;

namespace textorra::app::onboardingLook {

// Green for what is granted or done, readable on the palette's window colour.
QColor success(const QPalette& palette);
// A light tint of the window colour behind the sidebar.
QColor sidebarBackground(const QPalette& palette);

// A step's headline: four points larger, semibold.
QFont title2(const QFont& base);
// Bold, for the sidebar's name and the offer's title.
QFont headline(const QFont& base);

// The prominent bordered style: filled with the brand colour, and the default look.
void makeProminent(QPushButton& button);
// Secondary text: the palette's placeholder colour, in `font`.
void makeSecondary(QLabel& label, const QFont& font);

// A filled circle with a white checkmark.
QIcon checkmarkCircle(const QColor& color);
// A ring with a filled centre: the step on screen.
QIcon currentCircle(const QColor& color);
// An empty ring: a step not done.
QIcon openCircle(const QColor& color);
QIcon gift(const QColor& color);
QIcon information(const QColor& color);

}  // namespace textorra::app::onboardingLook
