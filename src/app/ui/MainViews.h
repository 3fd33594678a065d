#pragma once

class QWidget;

namespace kivo {

class BuilderWindow;
class DataViews;
class TProject;
struct TDesignerState;
class FeedBackF;
class ProgramCommands;
class ProjectLifecycle;
class StartPageWidget;
class WorkroomCustomFunctions;
class WorkroomView;

// The views the application adds to the main window beside the design view, with the names of
// their side buttons.
struct MainViews
{
    static constexpr const char* kProjects = "Projects";
    static constexpr const char* kFunctions = "Functions";
    static constexpr const char* kFeedback = "Feedback";

    StartPageWidget* startPage = nullptr;
    WorkroomView* functions = nullptr;
    FeedBackF* feedback = nullptr;
};

// Puts the Projects, Functions and Feedback views into the main window and wires them: a
// project chosen on the start page leads back to the design, the Projects view always opens
// on "Recent Projects", the Functions view is the workroom of the user's custom functions (with
// the count on its side button, and the Functions dialogs ordering through the same records,
// written back to the user's store on every close request), and the feedback view comes to
// front again after every send.
MainViews addMainViews(BuilderWindow& window, ProjectLifecycle& lifecycle,
                       WorkroomCustomFunctions& customFunctions);

// For data applications: the data application tabs above the design view, the data overview
// in front of the design surface, the New Table and New User Type dialogs, and the database
// application wizard behind "Data Management Application".
DataViews* addDataViews(BuilderWindow& window, ProjectLifecycle& lifecycle, TProject& project,
                        TDesignerState& state);

// The command buttons under the views: run and stop the program, and the help and updates
// pages of the (already filled) Help menu.
void addSideCommands(BuilderWindow& window, ProgramCommands& program);

} // namespace kivo
