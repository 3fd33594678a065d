#include "functions/ui/FunctionsDialogEntry.h"

#include <QMessageBox>

namespace kivo {

// Placeholder until the Functions dialog lands: says so instead of doing nothing.
bool runFunctionsDialog(QWidget* parent, const FunctionsDialogRequest&)
{
    QMessageBox::information(parent, QStringLiteral("Functions"),
                             QStringLiteral("Adding steps is not available in this build yet."));
    return false;
}

} // namespace kivo
