# Ending only a script's own processes. Source it, mark the processes with a token of your own
# (own_processes_mark), start them, and end them with end_own_processes: a process counts as the
# script's when its environment holds the token (Wine hands a process's environment on to the
# processes it starts, so editors started by Zorvel carry it too) and its command line matches the
# pattern. The user's own editors, and those of another Wine prefix or run, are left alone.

# Sets and exports ZORVEL_OWN_RUN to a token that no other run has.
own_processes_mark() {
    ZORVEL_OWN_RUN="run-$$-$(date +%s%N)-$RANDOM"
    export ZORVEL_OWN_RUN
}

# The ids of this run's processes whose command line matches the extended regular expression $1.
own_processes() {
    local pattern=$1 dir pid
    [ -n "${ZORVEL_OWN_RUN:-}" ] || return 0
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$$" ] && continue
        # Processes of other users, and those gone meanwhile, cannot be read: not this run's.
        { tr '\0' '\n' < "$dir/environ"; } 2>/dev/null | grep -qxF "ZORVEL_OWN_RUN=$ZORVEL_OWN_RUN" || continue
        { tr '\0' ' ' < "$dir/cmdline"; } 2>/dev/null | grep -qE "$pattern" || continue
        echo "$pid"
    done
}

# Ends this run's processes whose command line matches $1, by their ids.
end_own_processes() {
    local pid
    for pid in $(own_processes "$1"); do
        kill "$pid" 2>/dev/null || true
    done
}
