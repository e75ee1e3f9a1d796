#pragma once

#include <QSqlDatabase>
#include <QString>

// What a pattern does with the extension of the item it renames. Only a pattern that does
// something other than keeping it has a row in ExtensionsTable, so a project without such a
// pattern is written as before.
struct TExtensionOption
{
    enum class TMode
    {
        Keep = 0,
        Lower = 1,
        Upper = 2,
        Given = 3,
    };
    TMode Mode = TMode::Keep;
    // The extension Given stands for, as typed: ".jpg" or "jpg"; empty removes the extension.
    QString Text;

    bool IsKeep() const { return Mode == TMode::Keep; }
    bool operator==(const TExtensionOption& other) const
    {
        return Mode == other.Mode && (Mode != TMode::Given || Text == other.Text);
    }
    bool operator!=(const TExtensionOption& other) const { return !(*this == other); }
};

namespace ExtensionOptions {

// The mode as ExtensionsTable stores it; Keep for a number no mode has.
TExtensionOption FromStored(int mode, const QString& text);

// The extension the composed name ends with. An item without an extension and a folder keep
// theirs as it is, whatever the option says.
QString Applied(const TExtensionOption& option, const QString& extension, const QString& sourcePath);

// The option of pattern rId; Keep when it has none.
TExtensionOption Read(const QSqlDatabase& database, int rId);
// Writes the option of pattern rId: a row for anything but Keep, none for Keep.
void Write(const QSqlDatabase& database, int rId, const TExtensionOption& option);

} // namespace ExtensionOptions
