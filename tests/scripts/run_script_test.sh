#!/bin/sh
# scripts/run.sh refuses a program it does not know before building anything:
# one line naming the word, the usage, status 2.
set -u
root=$1
status=0
for word in dd gdi2 DDRAW; do
  err=$(sh "$root/scripts/run.sh" "$word" --scale 2 2>&1 >/dev/null)
  code=$?
  first=$(printf '%s\n' "$err" | head -n 1)
  if [ "$code" -ne 2 ] || [ "$first" != "scripts/run.sh: unknown program \"$word\"" ] ||
     ! printf '%s\n' "$err" | grep -q '^usage: scripts/run.sh \[gdi|ddraw\] \[options...\]'; then
    echo "run.sh $word: status $code, said:"; echo "$err"; status=1
  fi
done
exit $status
