#pragma once

// What the settings tabs share: grouped sections with a header and a footer, the caption
// and callout labels, and the two signal colours (orange for warnings, green for "done").

#include <QColor>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QVBoxLayout>

namespace textorra::app::settingsLook {

// Orange and green that stay readable on the palette's window colour.
QColor warning(const QPalette& palette);
QColor success(const QPalette& palette);
// Red for the text of buttons that remove something.
QColor destructive(const QPalette& palette);
// Gives `button` the destructive text colour.
void makeDestructive(QWidget& button);

// A filled check mark in `color` (the theme has no standard name for it).
QIcon checkmark(const QColor& color);
// The general tab's symbol: the theme's "preferences-system", else a painted gear.
QIcon gear(const QColor& color);
// The advanced tab's symbol: three sliders, painted, so that it never falls back to the
// general tab's gear where the theme lacks a symbol of its own.
QIcon sliders(const QColor& color);

// A label in the caption font and the secondary colour that wraps at the available width
// and always shows its full height.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// The same in the callout font.
QLabel* calloutLabel(const QString& text, QWidget* parent = nullptr);
// Makes `label` orange (caption font, wrapping), for problem texts under a control.
void makeWarning(QLabel& label);

// A section of a grouped form: a box titled `header` (none when empty) added to `page`,
// followed by `footer` in the caption style when it is not empty. Rows go into the box's
// layout.
struct Section {
  QGroupBox* box = nullptr;
  QVBoxLayout* rows = nullptr;
  QLabel* footer = nullptr;
};
Section addSection(QVBoxLayout& page, const QString& header, const QString& footer = {});

}  // namespace textorra::app::settingsLook
