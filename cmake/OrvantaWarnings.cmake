# orvanta_target_defaults(<target>): warnings, Qt's strict text conversions, coroutines.
# Compiler options go to C and C++ only, so that targets with Windows resources build too.
function(orvanta_target_defaults target)
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-pedantic>"
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fcoroutines>")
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
