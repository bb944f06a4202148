# orvanta_target_defaults(<target>): warnings, Qt's strict text conversions, coroutines.
# Compiler options go to C and C++ only, so that targets with Windows resources build too.
function(orvanta_target_defaults target)
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-pedantic>"
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fcoroutines>"
    # In a unity build a unit's own file is no longer the main file, and GCC then warns about
    # every coroutine frame that holds a type of the file's anonymous namespace.
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>")
  if(ORVANTA_WERROR)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:-Werror>")
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER QT_NO_FOREACH
    QT_NO_KEYWORDS)
endfunction()

# orvanta_qt_pch(<target>): precompiled Qt headers for targets that include them a lot.
function(orvanta_qt_pch target)
  target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QObject>
    <QtCore/QByteArray> <QtCore/QList> <nlohmann/json.hpp>)
endfunction()

# orvanta_widgets_pch(<target> [headers...]): the headers the windowed layer and the tests parse
# in nearly every unit: Qt's core and widget classes, the coroutine task and JSON, plus the extra
# headers given. Parsing them is most of a unit's compile time without it. Nothing here may test a
# macro that differs between the targets that share the header (the test case's folders, the
# Qt module macros), or the targets that reuse it fall back to parsing.
function(orvanta_widgets_pch target)
  set(headers <optional> <vector> <functional> <memory> <map> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QObject> <QtCore/QByteArray> <QtCore/QList>
    <QtCore/QVariantMap> <QtCore/QDebug> <QtCore/QPointer> <QtCore/QDir> <QtCore/QFile>
    <QtCore/QTimer> <QtCore/QRegularExpression> <QtCore/QDate> <QtGui/QKeyEvent>
    <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout> <QtWidgets/QPushButton>
    <QtWidgets/QLineEdit> <QtWidgets/QDialog> <QtWidgets/QScrollArea> <QtWidgets/QFrame>
    <QtWidgets/QApplication> <qcoro/qcorotask.h> <nlohmann/json.hpp> ${ARGN})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
