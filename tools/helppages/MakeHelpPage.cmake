# cmake -DCMARK=<cmark-gfm> -DIN=<page.md> -DOUT=<page.html> -DTEMPLATE=<page.html.in>
#       -P MakeHelpPage.cmake
# Turns one help page from Markdown into a complete HTML page of the shipped help. Links
# between pages are written to the Markdown files, so they are pointed at the HTML files.
execute_process(COMMAND ${CMARK} -e table -e autolink --unsafe ${IN}
                OUTPUT_VARIABLE BODY RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmark-gfm failed on ${IN}")
endif()
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md#" "href=\"\\1.html#" BODY "${BODY}")
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md\"" "href=\"\\1.html\"" BODY "${BODY}")
string(REGEX MATCH "<h1>([^<]*)</h1>" _h1 "${BODY}")
set(TITLE "${CMAKE_MATCH_1}")
if(NOT TITLE)
    get_filename_component(TITLE ${IN} NAME_WE)
endif()
configure_file(${TEMPLATE} ${OUT} @ONLY)
