#!/bin/sh
# Fails when SDL is named outside platform/, or when the portable folders
# (render/, scroll/, assets/) include a platform header.
set -u
root=$1
status=0
sdl=$(grep -rlE '#include *[<"]SDL' "$root" --include='*.h' --include='*.cpp' \
  | grep -vE "^$root/(platform|bench|build|tests/platform|tests/integration|tests/e2e)/" || true)
if [ -n "$sdl" ]; then
  echo "SDL included outside platform/:"; echo "$sdl"; status=1
fi
portable=$(grep -rlE '#include *"platform/' "$root/render" "$root/scroll" "$root/assets" || true)
if [ -n "$portable" ]; then
  echo "platform header included in a portable folder:"; echo "$portable"; status=1
fi
exit $status
