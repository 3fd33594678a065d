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
# Headings get the anchors that links and the builder's context help point at: the heading's
# words in lower case joined by "-" ("5. Save your work" -> "5-save-your-work").
string(REGEX MATCHALL "<h[1-4]>[^<]*</h[1-4]>" _headings "${BODY}")
foreach(_heading IN LISTS _headings)
    string(REGEX REPLACE "<h([1-4])>([^<]*)</h[1-4]>" "\\1" _level "${_heading}")
    string(REGEX REPLACE "<h[1-4]>([^<]*)</h[1-4]>" "\\1" _text "${_heading}")
    string(TOLOWER "${_text}" _slug)
    string(REGEX REPLACE "&[a-z]+;" "" _slug "${_slug}")
    string(REGEX REPLACE "[^a-z0-9 -]" "" _slug "${_slug}")
    string(STRIP "${_slug}" _slug)
    string(REGEX REPLACE " +" "-" _slug "${_slug}")
    string(REPLACE "${_heading}"
                   "<h${_level} id=\"${_slug}\"><a name=\"${_slug}\"></a>${_text}</h${_level}>"
                   BODY "${BODY}")
endforeach()
string(REGEX MATCH "<h1>([^<]*)</h1>" _h1 "${_headings}")
set(TITLE "${CMAKE_MATCH_1}")
if(NOT TITLE)
    get_filename_component(TITLE ${IN} NAME_WE)
endif()
configure_file(${TEMPLATE} ${OUT} @ONLY)
