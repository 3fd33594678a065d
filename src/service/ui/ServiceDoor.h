#pragma once

#include "functions/CustomFunctionOrder.h"

#include <memory>

class QObject;
class QWidget;

namespace kivo {

class WorkroomCustomFunctions;

// The Functions dialog's door to the user's custom functions: the same records and "Update
// Now" as the workroom, with the order sent on a worker thread behind the busy window, so that
// the builder keeps painting while a slow service answers. Without an account key the Account
// dialog comes first.
class BusyCustomFunctionService : public CustomFunctionService
{
public:
    static constexpr const char* kNoAccountKey =
        "The order was not sent: the custom functions service needs your account key. Enter it "
        "in the Account dialog of the Functions view.";

    BusyCustomFunctionService(WorkroomCustomFunctions& functions, QWidget* window);

    std::vector<TCustomFunctionRecord> currentFunctions() const override;
    void sendOrder(const TCustomFunctionOrder& order, const TProject& project) override;
    int appendRecord(const TCustomFunctionRecord& record) override;
    void refresh() override;

private:
    WorkroomCustomFunctions& m_functions;
    QWidget* m_window;
};

// Makes service the one that dialogs opened inside window order through; the window keeps it
// until it goes or another one is attached (nullptr removes it).
void attachCustomFunctionService(QWidget* window, std::unique_ptr<CustomFunctionService> service);
// The service attached to the window that holds widget (or to one of its parents); nullptr
// when there is none.
CustomFunctionService* customFunctionServiceFor(const QObject* widget);

} // namespace kivo
