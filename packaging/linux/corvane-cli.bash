# bash completion for corvane-cli: the options, their values and design files.
_corvane_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --units) mapfile -t COMPREPLY < <(compgen -W 'inch mil' -- "$cur"); return ;;
        --origin) mapfile -t COMPREPLY < <(compgen -W 'absolute relative' -- "$cur"); return ;;
        --answer) mapfile -t COMPREPLY < <(compgen -W 'yes no' -- "$cur"); return ;;
        --tables) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --thickness | --min-hole | --select) COMPREPLY=(); return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--units --origin --thickness --min-hole --pin1 --answer --select
            --tables --help --version' -- "$cur")
        return
    fi
    # Design files (KiCad boards and design descriptions) and folders to find them in.
    mapfile -t COMPREPLY < <(compgen -f -X '!*.@(kicad_pcb|json)' -- "$cur"; compgen -d -- "$cur")
    compopt -o filenames 2>/dev/null
}
complete -F _corvane_cli corvane-cli
