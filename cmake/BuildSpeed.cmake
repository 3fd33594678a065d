# How the build stays quick on a small machine: precompiled Qt headers shared between targets
# and unity builds that compile a few sources of one folder as one unit. Both are switches, so
# that a fault they hide (a missing #include, two files defining the same helper) can be found
# by switching them off: -DKIVO_PCH=OFF, -DKIVO_UNITY=OFF.
option(KIVO_PCH "Precompile the Qt and library headers most sources include" ON)
option(KIVO_UNITY "Compile the sources of a folder in batches (unity build)" ON)
set(KIVO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of one folder compiled together")

# ccache caches sources that use a precompiled header only when told to trust the header's
# macros and time stamps; without this every such source would be compiled anew each time.
if(KIVO_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    find_program(KIVO_ENV_PROGRAM env REQUIRED)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KIVO_ENV_PROGRAM}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# --- precompiled headers -------------------------------------------------------------------
# What nearly every source of the logic, its tests and the widgets includes. A header listed here
# is no excuse to leave out its #include: with KIVO_PCH=OFF every file must still build.
set(KIVO_PCH_CORE_HEADERS
    <algorithm> <array> <functional> <map> <memory> <optional> <string> <utility> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QImage> <QList> <QObject>
    <QProcess> <QRegularExpression> <QString> <QStringList> <QTemporaryDir> <QTimer> <QUrl>
    <QVariant>)
set(KIVO_PCH_WIDGETS_HEADERS
    ${KIVO_PCH_CORE_HEADERS}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QGroupBox>
    <QHBoxLayout> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QMessageBox> <QMouseEvent>
    <QPainter> <QPlainTextEdit> <QPushButton> <QRadioButton> <QTabWidget> <QToolButton>
    <QVBoxLayout> <QWidget>)

# A precompiled header is only used by sources compiled with the same flags and at least the
# definitions it was made with (GCC refuses it otherwise, an error under KIVO_WERROR), so each
# kind of target reuses the header of one host: a library of one empty source that links the
# least its users have in common. The header is compiled once, not once per target.
#   kivo_pch_widgets  the widget libraries and programs (links what kivo_ui links)
#   kivo_pch_gtest    the GoogleTest programs
#   kivo_pch_qtest    the Qt Test programs
function(kivo_add_pch_host host)
    cmake_parse_arguments(ARG "" "" "LINKS;HEADERS;DEFINITIONS" ${ARGN})
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
    if(NOT EXISTS ${_empty})
        file(WRITE ${_empty} "// Only carries the precompiled header of ${host}.\n")
    endif()
    add_library(${host} OBJECT ${_empty})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    target_link_libraries(${host} PRIVATE ${ARG_LINKS})
    target_compile_definitions(${host} PRIVATE ${ARG_DEFINITIONS})
    if(KIVO_PCH)
        target_precompile_headers(${host} PRIVATE ${ARG_HEADERS})
    endif()
endfunction()

function(kivo_use_pch target host)
    if(KIVO_PCH)
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()

# A test program includes its moc output in its own source, which leaves the generated
# mocs_compilation.cpp empty: loading the precompiled header there would cost more than it saves.
function(kivo_use_test_pch target host)
    kivo_use_pch(${target} ${host})
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# --- unity builds --------------------------------------------------------------------------
# The sources of each folder are compiled in batches of KIVO_UNITY_BATCH_SIZE, in name order, so
# a new file only moves the batches of its own folder. Two files of one folder that define the
# same name at file level (in an anonymous namespace or static) cannot share a batch: give the
# names distinct spellings, or, where that is not worth it, keep the file alone with
#   set_source_files_properties(path/File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
function(kivo_unity_by_folder target)
    if(NOT KIVO_UNITY)
        return()
    endif()
    get_target_property(_sources ${target} SOURCES)
    set(_keys)
    foreach(_src IN LISTS _sources)
        if(NOT _src MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(_abs ${_src} ABSOLUTE)
        get_source_file_property(_alone ${_abs} SKIP_UNITY_BUILD_INCLUSION)
        if(_alone)
            continue()
        endif()
        get_filename_component(_folder ${_abs} DIRECTORY)
        file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${_folder})
        string(MAKE_C_IDENTIFIER "${_folder}" _key)
        list(APPEND _keys ${_key})
        list(APPEND _files_${_key} ${_abs})
    endforeach()
    list(REMOVE_DUPLICATES _keys)
    foreach(_key IN LISTS _keys)
        list(SORT _files_${_key})
        set(_index 0)
        foreach(_abs IN LISTS _files_${_key})
            math(EXPR _batch "${_index} / ${KIVO_UNITY_BATCH_SIZE}")
            set_property(SOURCE ${_abs} PROPERTY UNITY_GROUP "${_key}_${_batch}")
            math(EXPR _index "${_index} + 1")
        endforeach()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
