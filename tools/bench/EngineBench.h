#pragma once

#include <QString>

// Times the step engine: one button click that runs many label text changes.
void runEngineBench(const QString& folder);
