# Writes the site's sw.js from sw.js.in: the list of the site's files and a
# digest of all their bytes, so that any change to any file makes a new
# worker and a new cache.
#   cmake -DSITE=dir -DFILES=a;b;c -DTEMPLATE=sw.js.in -DOUT=dir/sw.js -P ServiceWorker.cmake
set(digests "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 SITE_DIGEST "${digests}")
string(SUBSTRING ${SITE_DIGEST} 0 16 SITE_DIGEST)
list(JOIN quoted ", " SITE_FILES)
configure_file(${TEMPLATE} ${OUT} @ONLY)
