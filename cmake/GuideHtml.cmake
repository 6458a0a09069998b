# cmake -DCMARK=... -DDOCS=docs -DOUT=dir -P GuideHtml.cmake
# Every docs/*.md as a standalone HTML page, links between them kept, pictures copied beside.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB pages ${DOCS}/*.md)
foreach(page ${pages})
    execute_process(COMMAND ${CMARK} ${page} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cmark could not convert ${page}")
    endif()
    # Links to the other pages, with or without an anchor; links to other sites stay.
    string(REGEX REPLACE "href=\"([^\":#]*)\\.md([\"#])" "href=\"\\1.html\\2" body "${body}")
    string(REGEX MATCH "<h1>([^\n]*)</h1>" heading "${body}")
    string(REGEX REPLACE "<[^>]*>" "" title "${CMAKE_MATCH_1}")
    get_filename_component(name ${page} NAME_WE)
    file(WRITE ${OUT}/${name}.html "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { max-width: 50em; margin: 2em auto; padding: 0 1em; font-family: sans-serif;
       line-height: 1.5; color: #222; }
img { max-width: 100%; border: 1px solid #ccc; }
code, pre { background: #f4f4f4; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }
</style>
</head>
<body>
${body}</body>
</html>
")
endforeach()
if(EXISTS ${DOCS}/images)
    file(COPY ${DOCS}/images DESTINATION ${OUT})
endif()
