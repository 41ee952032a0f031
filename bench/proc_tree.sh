# Sourced by the window benches: what a process and every process under it use, read from /proc.
#   tree PID       its own pid and its children's, recursively
#   cputicks PID   user + system clock ticks of the whole tree (divide by $(getconf CLK_TCK))
#   rsskb PID      resident memory of the whole tree, in KiB
tree() { local p=$1; echo "$p"; for c in $(pgrep -P "$p" || true); do tree "$c"; done; }
cputicks() { local sum=0; for p in $(tree "$1"); do
    [ -r /proc/$p/stat ] || continue
    local f; f=$(sed 's/^.*) //' /proc/$p/stat)
    set -- $f; sum=$((sum + ${12} + ${13})); done; echo $sum; }
rsskb() { local sum=0; for p in $(tree "$1"); do
    local kb; kb=$(awk '/^VmRSS:/ {print $2}' /proc/$p/status 2>/dev/null || echo 0)
    sum=$((sum + ${kb:-0})); done; echo $sum; }
