# Build settings of the desktop application, in one place.
set(KUVARI_APP_IDENTIFIER "app.kuvari.adm" CACHE STRING "Reverse-DNS application identifier (names the per-user data folder)")
set(KUVARI_HOSTED_AUTH_DOMAIN "supabase.co" CACHE STRING "Domain of the hosted sign-in service (HTTPS and WSS of its subdomains are allowed)")
set(KUVARI_DEV_SERVER_URL "http://127.0.0.1:5173" CACHE STRING "UI development server, used with --dev")
set(KUVARI_DRIVER_PAGE_URL "https://www.xprintertech.com/download" CACHE STRING "Receipt printer driver download page")
set(KUVARI_UI_DIST "${CMAKE_SOURCE_DIR}/ui/dist" CACHE PATH "Built UI folder compiled into the app")

if(CMAKE_BUILD_TYPE STREQUAL "Release" AND KUVARI_ENABLE_AUTOMATION)
  message(STATUS "Release build: automation disabled")
  set(KUVARI_ENABLE_AUTOMATION OFF CACHE BOOL "" FORCE)
endif()

if(KUVARI_ENABLE_AUTOMATION)
  set(KUVARI_AUTOMATION_VALUE true)
else()
  set(KUVARI_AUTOMATION_VALUE false)
endif()
configure_file(${CMAKE_SOURCE_DIR}/shell/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/shell/build_settings.h @ONLY)
