# Run after JUCE's helper has written the LV2 bundle's dsp.ttl:
#   cmake -DTTL=<bundle>/dsp.ttl -DINTEGER_PARAMETERS=<regex> -P LV2TurtleValues.cmake
#
# JUCE 7.0.5 gives a discrete parameter's scale points its normalised values
# (i / (steps - 1)) while lv2:minimum and lv2:maximum are in the parameter's
# own units, the units the host sends and receives. Every discrete parameter
# of this plug-in steps by 1 from a whole-number minimum, so point i stands for
# minimum + i. Parameters matching INTEGER_PARAMETERS are counts rather than
# choices: they become lv2:integer without scale points. A maker entry without
# an e-mail address loses its empty foaf:mbox, which would otherwise name the
# file itself.

file(READ "${TTL}" text)

# Turtle's ';' would split the text into a CMake list; park it first.
string(REPLACE ";" "<SEMICOLON>" text "${text}")
string(REPLACE "\n\n" ";" blocks "${text}")

set(result "")
foreach(block IN LISTS blocks)
    set(id "")
    if(block MATCHES "^plug:([A-Za-z0-9_]+)\n\ta lv2:Parameter")
        set(id "${CMAKE_MATCH_1}")
    endif()
    if(id AND block MATCHES "lv2:scalePoint")
        string(REGEX MATCH "lv2:minimum (-?[0-9]+)[ \t]" min_match "${block}")
        string(REGEX MATCH "lv2:maximum (-?[0-9]+)[ \t\n]" max_match "${block}")
        string(REGEX MATCH "lv2:minimum (-?[0-9]+)" _ "${block}")
        set(minimum "${CMAKE_MATCH_1}")
        string(REGEX MATCH "lv2:maximum (-?[0-9]+)" _ "${block}")
        set(maximum "${CMAKE_MATCH_1}")
        string(REGEX MATCHALL "rdf:value [-0-9.e]+" points "${block}")
        list(LENGTH points count)
        math(EXPR expected "${maximum} - ${minimum} + 1")

        if(NOT min_match OR NOT max_match OR NOT count EQUAL expected)
            message(FATAL_ERROR "${TTL}: ${id} has ${count} scale points for ${minimum}..${maximum}")
        endif()

        if(INTEGER_PARAMETERS AND id MATCHES "${INTEGER_PARAMETERS}")
            string(REGEX REPLACE "\tlv2:portProperty lv2:enumeration [^\n]*\n\tlv2:scalePoint .*$"
                   "\tlv2:portProperty lv2:integer <SEMICOLON>\n\tunits:unit units:semitone12TET ." block "${block}")
        else()
            # Replace each normalised point by its value, first to last.
            set(rewritten "")
            set(rest "${block}")
            set(value "${minimum}")
            foreach(i RANGE 1 ${count})
                string(FIND "${rest}" "rdf:value " at)
                string(SUBSTRING "${rest}" 0 ${at} head)
                math(EXPR after "${at} + 10")
                string(SUBSTRING "${rest}" ${after} -1 rest)
                string(REGEX REPLACE "^[-0-9.e]+" "" rest "${rest}")
                string(APPEND rewritten "${head}rdf:value ${value}")
                math(EXPR value "${value} + 1")
            endforeach()
            set(block "${rewritten}${rest}")
        endif()
    endif()

    string(REGEX REPLACE "\t\tfoaf:mbox <> <SEMICOLON>\n" "" block "${block}")
    list(APPEND result "${block}")
endforeach()

list(JOIN result "\n\n" text)
string(REPLACE "<SEMICOLON>" ";" text "${text}")
file(WRITE "${TTL}" "${text}")
