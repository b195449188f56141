#!/usr/bin/env bash
# Fails when code outside src/platform includes a Qt or POSIX header.
src=${1:?source folder}
bad=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]+|qt[a-z]*/|unistd\.h|pthread\.h|fcntl\.h|sys/|netinet/|arpa/|netdb\.h|signal\.h|dirent\.h|poll\.h|iconv\.h|dlfcn\.h|spawn\.h|termios\.h|sodium|openssl/)' \
      "$src" --include='*.h' --include='*.cpp' | grep -v "^$src/platform/")
if [ -n "$bad" ]; then
  echo "Qt or POSIX headers outside the platform layer:"; echo "$bad"; exit 1
fi
echo "layering clean"
