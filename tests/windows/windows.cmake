# Checks of Parvenix.dll as a Windows host sees it.
if(NOT WIN32)
  return()
endif()
