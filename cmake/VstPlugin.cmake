# add_vst_plugin(<Name> GENERATION 24|23
#                [NAMESPACE <ns>]              the plug-in's own namespace (default: name in lower case)
#                [DSP <files...>]              its parameter table and signal processing: <ns>_dsp
#                [EFFECT <files...>]           its effect class and <ns>::createEffect: <ns>_effect
#                [EDITOR <files...>]           its editor: <ns>_editor, linked by <ns>_effect
#                [PAINTER <painter.cpp> BITMAPS <resources.txt>]   its pictures
#                [LV2 <table.cpp>]             its LV2 port table: also builds <build>/lv2/<Name>.lv2
#                [VST3 <sub-categories>]       also builds <build>/vst3/<Name>.vst3 ("Fx|EQ")
#                [SOURCES <files...>]          a test plug-in built from sources alone
#                [LIBRARIES <libs...>] [TEST_ONLY])
#
# The one call that adds a plug-in. Builds <Name>.so in <build>/plugins: the
# host interface linked in, the entry points of its generation exported and
# every other symbol hidden. <ns>_dsp (plain C++, links dsp) and <ns>_effect
# (links <ns>_dsp, the host interface and, with an editor, the toolkit and the
# bitmaps) are libraries that tests link to look inside; several plug-ins'
# effect libraries fit in one program. The plug-in's globals, the
# createEffectInstance that the entry points call (handing over to
# <ns>::createEffect) and the bitmap lookup, are the entry file the build
# writes, <ns>_entry: the plug-in links it, and so does a test that builds the
# one effect in-process through the entry's names. TEST_ONLY keeps the plug-in
# out of the list of plug-ins that are installed.
function(add_vst_plugin name)
  cmake_parse_arguments(PLUGIN "TEST_ONLY" "GENERATION;NAMESPACE;PAINTER;BITMAPS;LV2;VST3"
    "SOURCES;DSP;EFFECT;EDITOR;LIBRARIES" ${ARGN})
  if(NOT PLUGIN_GENERATION MATCHES "^(23|24)$")
    message(FATAL_ERROR "add_vst_plugin(${name}): GENERATION must be 23 or 24")
  endif()
  if(PLUGIN_NAMESPACE)
    set(ns ${PLUGIN_NAMESPACE})
  else()
    string(TOLOWER ${name} ns)
  endif()

  add_library(${name} MODULE ${PLUGIN_SOURCES})
  if(PLUGIN_DSP)
    add_library(${ns}_dsp STATIC ${PLUGIN_DSP})
    target_link_libraries(${ns}_dsp PUBLIC dsp realtime parameter_text)
  endif()
  if(PLUGIN_EFFECT)
    add_library(${ns}_effect STATIC ${PLUGIN_EFFECT})
    target_link_libraries(${ns}_effect PUBLIC vst_host ${PLUGIN_LIBRARIES})
    if(PLUGIN_DSP)
      target_link_libraries(${ns}_effect PUBLIC ${ns}_dsp)
    endif()
    if(PLUGIN_EDITOR)
      # The editor apart, so that the LV2 UI links it without the effect.
      add_library(${ns}_editor STATIC ${PLUGIN_EDITOR})
      target_link_libraries(${ns}_editor PUBLIC vst_guieditor ${PLUGIN_LIBRARIES})
      if(PLUGIN_DSP)
        target_link_libraries(${ns}_editor PUBLIC ${ns}_dsp)
      endif()
      target_link_libraries(${ns}_effect PUBLIC ${ns}_editor)
    endif()
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/${name}_entry.cpp)
    set(bitmap_lookup "")
    if(PLUGIN_BITMAPS)
      # The resource table goes with the effect into every program that links
      # it, as object code: a library's one table must not wait in an archive.
      add_plugin_bitmaps(${ns}_bitmaps PAINTER ${PLUGIN_PAINTER} LIST ${PLUGIN_BITMAPS}
        NAMESPACE ${ns} SCOPED)
      target_sources(${ns}_effect INTERFACE $<TARGET_OBJECTS:${ns}_bitmaps>)
      add_dependencies(${ns}_effect ${ns}_bitmaps)
      set(bitmap_lookup "
namespace ${ns}::bitmaps {
const gui::BitmapResource* findResource(long id, int scale);
}
const gui::BitmapResource* gui::findBitmapResource(long id, int scale) { return ${ns}::bitmaps::findResource(id, scale); }
")
    endif()
    file(CONFIGURE OUTPUT ${entry} CONTENT "// Written by the build: the entry of ${name}, handing over to its own names.
#include \"gui/resources.h\"
#include \"host/entry.h\"

namespace ${ns} {
AudioEffect* createEffect(audioMasterCallback audioMaster);
}
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return ${ns}::createEffect(audioMaster); }
${bitmap_lookup}")
    add_library(${ns}_entry OBJECT ${entry})
    target_link_libraries(${ns}_entry PUBLIC vst_host)
    target_link_libraries(${name} PRIVATE ${ns}_effect ${ns}_entry)
  endif()

  target_link_libraries(${name} PRIVATE vst_entry${PLUGIN_GENERATION} vst_host ${PLUGIN_LIBRARIES})
  set(map ${PROJECT_SOURCE_DIR}/host/exports${PLUGIN_GENERATION}.map)
  target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,defs)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins
    LINK_DEPENDS ${map})
  if(NOT PLUGIN_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY VST_PLUGINS ${name})
  endif()
  # The LV2 builds are tested in the optimised build only (their tests run
  # uninstrumented hosts), so the sanitizer builds leave them out.
  if(PLUGIN_LV2 AND NOT SANITIZE)
    add_lv2_bundle(${name} ${ns} ${PLUGIN_LV2})
  endif()
  if(PLUGIN_VST3)
    add_vst3_bundle(${name} ${ns} "${PLUGIN_VST3}")
    if(NOT PLUGIN_TEST_ONLY)
      set_property(GLOBAL APPEND PROPERTY VST3_PLUGINS ${name})
    endif()
  endif()
endfunction()

# add_vst3_bundle(<Name> <ns> <sub-categories> [FACTS <source>])
#
# The VST 3 build of a plug-in, called by add_vst_plugin:
# <build>/vst3/<Name>.vst3/Contents/x86_64-linux/<Name>.so, the adapter
# driving <ns>_effect (its editor as the plug-in view), exporting GetPluginFactory, ModuleEntry and ModuleExit
# alone. The adapter reads the plug-in's parameter table, <ns>::kParameters of
# parameters.h in the calling folder, through vst3ParameterFacts()
# (host/vst3/parameter_facts.h), defined by a source the build writes; FACTS
# names a source defining it instead.
function(add_vst3_bundle name ns subcategories)
  cmake_parse_arguments(B "" "FACTS" "" ${ARGN})
  set(vst3 ${PROJECT_SOURCE_DIR}/host/vst3)
  set(facts ${B_FACTS})
  if(NOT facts AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/parameters.h)
    set(facts ${CMAKE_CURRENT_BINARY_DIR}/${name}_vst3_facts.cpp)
    file(RELATIVE_PATH table ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/parameters.h)
    file(CONFIGURE OUTPUT ${facts} CONTENT "// Written by the build: ${name}'s parameter table as the VST 3 adapter reads it.
#include \"${table}\"
#include \"host/vst3/table_facts.h\"

extern \"C\" const vst3adapter::ParameterFacts* vst3ParameterFacts() {
    static const vst3adapter::TableFacts facts(${ns}::kParameters);
    return &facts;
}
")
  endif()
  add_library(${name}_vst3 MODULE ${vst3}/adapter.cpp ${vst3}/view.cpp ${PROJECT_SOURCE_DIR}/host/module.cpp ${facts})
  target_link_libraries(${name}_vst3 PRIVATE ${ns}_effect ${ns}_entry vst_host vst_guieditor)
  target_compile_definitions(${name}_vst3 PRIVATE VST3_SUBCATEGORIES="${subcategories}" VST3_NAME="${name}")
  set(map ${vst3}/exports.map)
  target_link_options(${name}_vst3 PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,defs)
  set_target_properties(${name}_vst3 PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/vst3/${name}.vst3/Contents/x86_64-linux
    LINK_DEPENDS ${map})
endfunction()

# add_lv2_bundle(<Name> <ns> <table.cpp>)
#
# The LV2 build of a plug-in, called by add_vst_plugin: <build>/lv2/<Name>.lv2/
# holds <Name>.so (the adapter driving <ns>_effect, exporting lv2_descriptor
# alone), with an editor <Name>_ui.so (add_lv2_ui), and the Turtle that <Name>_lv2_turtle writes from the same table.
# <ns>_lv2_table (the table, namespace <ns>, function lv2Description) is a
# library tests link to read the ports.
function(add_lv2_bundle name ns table)
  set(bundle ${PROJECT_BINARY_DIR}/lv2/${name}.lv2)
  set(lv2 ${PROJECT_SOURCE_DIR}/host/lv2)
  add_library(${ns}_lv2_table STATIC ${table})
  if(TARGET ${ns}_dsp)
    target_link_libraries(${ns}_lv2_table PUBLIC ${ns}_dsp)
  endif()
  set(glue ${CMAKE_CURRENT_BINARY_DIR}/${name}_lv2_description.cpp)
  file(CONFIGURE OUTPUT ${glue} CONTENT "// Written by the build: the description the LV2 build of ${name} reads.
#include \"host/lv2/description.h\"
namespace ${ns} {
const lv2desc::PluginDescription& lv2Description();
}
const lv2desc::PluginDescription& lv2PluginDescription() { return ${ns}::lv2Description(); }
")

  add_executable(${name}_lv2_turtle ${lv2}/turtle.cpp ${glue})
  target_link_libraries(${name}_lv2_turtle PRIVATE ${ns}_lv2_table)
  add_custom_command(OUTPUT ${bundle}/manifest.ttl ${bundle}/${name}.ttl
    BYPRODUCTS ${bundle}/presets.ttl
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${bundle}/presets.ttl
    COMMAND ${name}_lv2_turtle ${bundle}
    DEPENDS ${name}_lv2_turtle
    COMMENT "Writing the Turtle of ${name}.lv2")
  add_custom_target(${name}_lv2_turtle_files DEPENDS ${bundle}/manifest.ttl ${bundle}/${name}.ttl)

  add_library(${name}_lv2 MODULE ${lv2}/adapter.cpp ${PROJECT_SOURCE_DIR}/host/module.cpp ${glue})
  target_link_libraries(${name}_lv2 PRIVATE ${ns}_lv2_table ${ns}_effect ${ns}_entry vst_host PkgConfig::LV2)
  set(map ${lv2}/exports.map)
  target_link_options(${name}_lv2 PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,defs)
  set_target_properties(${name}_lv2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${bundle}
    LINK_DEPENDS ${map})
  add_dependencies(${name}_lv2 ${name}_lv2_turtle_files)
  set_property(GLOBAL APPEND PROPERTY LV2_PLUGINS ${name})
  if(TARGET ${ns}_editor)
    add_lv2_ui(${name} ${ns} ${glue})
  endif()
endfunction()

# add_lv2_ui(<Name> <ns> <description glue>)
#
# The LV2 UI of a plug-in with an editor, called by add_lv2_bundle:
# <build>/lv2/<Name>.lv2/<Name>_ui.so, its editor (<ns>_editor and its
# pictures, never the effect) over the stand-in effect of host/lv2/ui_effect.h,
# exporting lv2ui_descriptor alone. The bundle's manifest declares it.
function(add_lv2_ui name ns description)
  set(bundle ${PROJECT_BINARY_DIR}/lv2/${name}.lv2)
  set(lv2 ${PROJECT_SOURCE_DIR}/host/lv2)
  set(glue ${CMAKE_CURRENT_BINARY_DIR}/${name}_lv2_ui_editor.cpp)
  file(CONFIGURE OUTPUT ${glue} CONTENT "// Written by the build: the editor of the LV2 UI of ${name}, and its pictures.
#include \"gui/resources.h\"
#include \"host/lv2/ui.h\"
#include \"plugins/${ns}/editor.h\"

AEffGUIEditor* lv2UiEditor(AudioEffect* effect) { return PanelEditor::attach<${ns}::Editor>(effect); }

namespace ${ns}::bitmaps {
const gui::BitmapResource* findResource(long id, int scale);
}
const gui::BitmapResource* gui::findBitmapResource(long id, int scale) { return ${ns}::bitmaps::findResource(id, scale); }
")
  add_library(${name}_lv2_ui MODULE ${lv2}/ui.cpp ${lv2}/ui_effect.cpp ${PROJECT_SOURCE_DIR}/host/module.cpp
    ${description} ${glue} $<TARGET_OBJECTS:${ns}_bitmaps>)
  add_dependencies(${name}_lv2_ui ${ns}_bitmaps)
  target_link_libraries(${name}_lv2_ui PRIVATE ${ns}_lv2_table ${ns}_editor vst_host PkgConfig::LV2)
  set(map ${lv2}/ui_exports.map)
  target_link_options(${name}_lv2_ui PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,defs)
  set_target_properties(${name}_lv2_ui PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}_ui
    LIBRARY_OUTPUT_DIRECTORY ${bundle}
    LINK_DEPENDS ${map})
  add_dependencies(${name}_lv2 ${name}_lv2_ui)
  target_compile_definitions(${name}_lv2_turtle PRIVATE LV2_UI_BINARY="${name}_ui.so")
endfunction()

# add_plugin_test(<target> SOURCES <files...> [PLUGINS <Name...>] [LIBRARIES <libs...>] [LABELS <labels...>]
#                 [PER_PLUGIN])
#
# A GoogleTest program with the hosting library; for each plug-in named, the
# path of its built library is PLUGIN_PATH_<Name>. tests/support is on the include
# path (loaded_plugin.h, signal.h). LABELS concurrency also runs it under ThreadSanitizer.
# Each plug-in of the suite named is also a label (its namespace: `ctest -L vesk`).
# PER_PLUGIN: a program of suite rows (GoogleTest instances named after the
# plug-ins), registered as one test a plug-in, <target>_<ns>, each running its
# row and the check that the rows are the build's plug-ins (SUITE_PLUGINS,
# "Faroll,Gelmira,...").
function(add_plugin_test target)
  cmake_parse_arguments(T "PER_PLUGIN" "" "SOURCES;PLUGINS;LIBRARIES;LABELS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE hosting GTest::gtest GTest::gtest_main ${T_LIBRARIES})
  get_property(suite GLOBAL PROPERTY VST_PLUGINS)
  set(plugin_labels "")
  foreach(plugin IN LISTS T_PLUGINS)
    target_compile_definitions(${target} PRIVATE PLUGIN_PATH_${plugin}="$<TARGET_FILE:${plugin}>")
    add_dependencies(${target} ${plugin})
    if(plugin IN_LIST suite)
      string(TOLOWER ${plugin} ns)
      list(APPEND plugin_labels ${ns})
    endif()
  endforeach()
  if(T_PER_PLUGIN)
    string(REPLACE ";" "," suite_text "${suite}")
    target_compile_definitions(${target} PRIVATE SUITE_PLUGINS="${suite_text}")
    set(tests "")
    foreach(plugin IN LISTS T_PLUGINS)
      string(TOLOWER ${plugin} ns)
      add_test(NAME ${target}_${ns} COMMAND ${target} --gtest_filter=*/${plugin}:SuiteRows.*)
      set_property(TEST ${target}_${ns} PROPERTY LABELS ${ns} ${T_LABELS})
      list(APPEND tests ${target}_${ns})
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target})
    if(T_LABELS OR plugin_labels)
      set_property(TEST ${target} PROPERTY LABELS ${plugin_labels} ${T_LABELS})
    endif()
    set(tests ${target})
  endif()
  set_property(TARGET ${target} PROPERTY PLUGIN_TESTS ${tests})
endfunction()

# plugin_tests(<out-var> <target>)
#
# The tests add_plugin_test registered for a program: itself, or with
# PER_PLUGIN one a plug-in.
function(plugin_tests out target)
  get_property(tests TARGET ${target} PROPERTY PLUGIN_TESTS)
  set(${out} ${tests} PARENT_SCOPE)
endfunction()
