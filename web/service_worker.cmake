# SPDX-License-Identifier: MIT
# Writes the site's service worker from web/service-worker.js: the cache is
# named by the program's version and a digest of every file it keeps, so any
# change to the site makes a new cache. Run at build time:
#   cmake -DSITE_DIR=... -DTEMPLATE=... -DVERSION=... -DFILES=a;b;c -P service_worker.cmake
set(digests "")
foreach(file IN LISTS FILES)
  file(SHA256 "${SITE_DIR}/${file}" digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 site_digest "${digests}")
string(SUBSTRING "${site_digest}" 0 16 site_digest)
set(SITE_VERSION "${VERSION}-${site_digest}")
set(SITE_FILES "'./'")
foreach(file IN LISTS FILES)
  string(APPEND SITE_FILES ", '${file}'")
endforeach()
configure_file("${TEMPLATE}" "${SITE_DIR}/service-worker.js" @ONLY)
