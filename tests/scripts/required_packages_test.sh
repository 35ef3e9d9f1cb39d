#!/bin/sh
# Every package that CMake's checks name for a configuration is one that
# scripts/setup.sh installs for it, and no find bypasses those checks: the
# install lists and the build's needs cannot drift apart unseen.
set -u
root=$1
status=0
files=$(cd "$root" && find . \( -name build -o -name node_modules -o -name .git \) -prune -o \
         \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print | sed 's|^\./||')
[ -n "$files" ] || { echo "no CMake files found under $root"; exit 1; }

for file in $files; do
  # A find of its own would fail without naming a package.
  if [ "$file" != cmake/DemoRequire.cmake ] &&
     grep -n -E '^[[:space:]]*find_(package|program|library|path)\(' "$root/$file"; then
    echo "$file: a find outside cmake/DemoRequire.cmake (use demo_require_*)"; status=1
  fi
done

# The calls, comments left out.
calls() { (cd "$root" && cat $files) | grep -v -E '^[[:space:]]*#' |
          grep -o -E 'demo_require_(package|program|target)\([^)]*\)'; }
pairs=$(calls |
        sed -n 's/.*PACKAGE \([^ )]*\) SETUP \([^ )]*\).*/\1 \2/p')
[ -n "$pairs" ] || { echo "no demo_require_* call names a package"; exit 1; }
count=$(calls | wc -l)
named=$(printf '%s\n' "$pairs" | wc -l)
if [ "$count" -ne "$named" ]; then
  echo "$((count - named)) demo_require_* calls lack PACKAGE ... SETUP ..."; status=1
fi

printf '%s\n' "$pairs" | {
  inner=0
  while read -r package setup; do
    if ! sh "$root/scripts/setup.sh" --packages "$setup" | grep -q -x -F "$package"; then
      echo "CMake names $package for '$setup', but scripts/setup.sh $setup does not install it"; inner=1
    fi
  done
  exit $inner
} || status=1
exit $status
