#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

// The values the list, check list and default text editors write into items.

// The lines of an editor's text, one entry per line. An empty text has no lines, and a final
// line break starts no further entry.
QStringList editorLines(const QString& text);

// Every line followed by the list separator; no lines give the empty string.
QString joinListLines(const QStringList& lines);

// Check list entries: "t" or "f", the line and the separator. Lines without a state are
// unchecked.
QString joinCheckListLines(const QStringList& lines, const QList<bool>& checked);

// The states a check list shows for new lines: line i keeps the state of the item's current
// entry i, lines past the current entries start unchecked.
QList<bool> carriedCheckStates(const QList<bool>& current, qsizetype lineCount);

// A Page Control caption: tab caption and internal name per tab.
QString joinTabLines(const QStringList& captions, const QStringList& internalNames);

// The Text Box default text: every line followed by a carriage return and line feed.
QString joinDefaultTextLines(const QStringList& lines);

// Whether a character typed into the default text editor is kept: letters, digits and a few
// editing and navigation codes always are; anything else only while Ctrl is held, so that
// pasted text arrives whole.
bool defaultTextAccepts(QChar c, bool controlHeld);

} // namespace kivo
