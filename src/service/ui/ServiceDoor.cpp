#include "service/ui/ServiceDoor.h"

#include "service/WorkroomCustomFunctions.h"
#include "service/ui/AccountDialog.h"
#include "service/ui/BusyWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kivo {

namespace {

constexpr const char* kHolderName = "customFunctionServiceHolder";

// Carries the service pointer as a child of the window it serves, so that a look-up walks the
// ordinary parent chain and tests can give every window a service of its own.
class ServiceHolder : public QObject
{
public:
    ServiceHolder(QObject* parent, std::unique_ptr<CustomFunctionService> service)
        : QObject(parent), m_service(std::move(service))
    {
        setObjectName(QString::fromLatin1(kHolderName));
    }
    CustomFunctionService* service() const { return m_service.get(); }

private:
    std::unique_ptr<CustomFunctionService> m_service;
};

ServiceHolder* holderOf(const QObject* object)
{
    return object->findChild<ServiceHolder*>(QString::fromLatin1(kHolderName),
                                             Qt::FindDirectChildrenOnly);
}

// The Functions dialog shows its own "Syncronizing" window while it waits for the order; ours
// takes its place for as long as the exchange runs, so that one busy window is seen, not two.
void hideOtherBusyWindows()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String(BusyWindow::kCaption) &&
            qobject_cast<BusyWindow*>(top) == nullptr)
            top->hide();
}

} // namespace

BusyCustomFunctionService::BusyCustomFunctionService(WorkroomCustomFunctions& functions,
                                                     QWidget* window)
    : m_functions(functions), m_window(window)
{}

std::vector<TCustomFunctionRecord> BusyCustomFunctionService::currentFunctions() const
{
    return m_functions.currentFunctions();
}

void BusyCustomFunctionService::sendOrder(const TCustomFunctionOrder& order,
                                          const TProject& project)
{
    // The service knows its users by their key: without one an order can only be refused, and
    // the user would read that as a network failure. Asking here saves the trip.
    if (m_functions.account().AccountKey.isEmpty()) {
        QWidget* parent = QApplication::activeModalWidget();
        AccountDialog dialog(m_functions.account(), parent != nullptr ? parent : m_window);
        if (dialog.exec() != QDialog::Accepted || dialog.account().AccountKey.isEmpty())
            throw CustomFunctionServiceError(kNoAccountKey);
        m_functions.setAccount(dialog.account());
    }
    hideOtherBusyWindows();
    const bool ran = runBehindBusyWindow(
        m_window, [this, &order, &project] { m_functions.sendOrder(order, project); });
    if (!ran)
        throw CustomFunctionServiceError("Another exchange with the custom functions service is "
                                         "under way; please try again in a moment.");
}

int BusyCustomFunctionService::appendRecord(const TCustomFunctionRecord& record)
{
    return m_functions.appendRecord(record);
}

void BusyCustomFunctionService::refresh()
{
    m_functions.refresh();
}

void attachCustomFunctionService(QWidget* window, std::unique_ptr<CustomFunctionService> service)
{
    delete holderOf(window);
    if (service != nullptr)
        new ServiceHolder(window, std::move(service));
}

CustomFunctionService* customFunctionServiceFor(const QObject* widget)
{
    for (const QObject* object = widget; object != nullptr; object = object->parent())
        if (ServiceHolder* holder = holderOf(object))
            return holder->service();
    return nullptr;
}

} // namespace kivo
