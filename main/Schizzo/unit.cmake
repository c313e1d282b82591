# Chalk sketches: the markup reader, the icon set, palette and strokes, the hand, the tracer and the painter.
set(schizzo_sources
  Schizzo/Path.cpp Schizzo/SVGLettore.cpp Schizzo/Gesso.cpp Schizzo/Mano.cpp Schizzo/Icone.cpp
  Schizzo/Ripasso.cpp Schizzo/Schizzi.cpp Schizzo/Dump.cpp Schizzo/SchizzoPittore.cpp Schizzo/SchizzoTela.cpp)
list(APPEND CORE_SOURCES ${schizzo_sources}
  Schizzo/Path.h Schizzo/SVGLettore.h Schizzo/Gesso.h Schizzo/Mano.h Schizzo/Icone.h Schizzo/Ripasso.h
  Schizzo/Schizzi.h Schizzo/Dump.h Schizzo/SchizzoPittore.h Schizzo/SchizzoTela.h)
list(APPEND CORE_QML Schizzo/SchizzoView.qml)
# Strokes must come out the same on every machine: no fused multiply-adds, never fast-math.
set_source_files_properties(${schizzo_sources} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-fno-fast-math")
set_property(SOURCE Schizzo/Icone.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             LUMETTO_ICON_ORIGIN="${LUMETTO_ICON_ORIGIN}")

# The hand-lettering font, bundled from the installed package (fonts-comic-neue) so that label widths are
# the same everywhere.
set(comic_neue_dir /usr/share/fonts/opentype/comic-neue)
foreach(face Light Bold)
  find_file(COMIC_NEUE_${face} ComicNeue-${face}.otf PATHS ${comic_neue_dir} NO_DEFAULT_PATH)
  if(NOT COMIC_NEUE_${face})
    message(FATAL_ERROR "ComicNeue-${face}.otf not found in ${comic_neue_dir}: run scripts/setup")
  endif()
  set_source_files_properties(${COMIC_NEUE_${face}} PROPERTIES QT_RESOURCE_ALIAS Schizzo/fonts/ComicNeue-${face}.otf)
  list(APPEND CORE_RESOURCES ${COMIC_NEUE_${face}})
endforeach()
set(comic_neue_licence /usr/share/doc/fonts-comic-neue/copyright)
if(EXISTS ${comic_neue_licence})
  set_source_files_properties(${comic_neue_licence} PROPERTIES QT_RESOURCE_ALIAS Schizzo/fonts/COPYRIGHT)
  list(APPEND CORE_RESOURCES ${comic_neue_licence})
endif()
