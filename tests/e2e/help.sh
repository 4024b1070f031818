# The help: each page by its tab, a demo started from the Techniques page
# and left with Escape, and back to the title.

e2e_start
e2e_click_label Help
e2e_wait 1
e2e_move 1 1
e2e_shot 01-rules

for tab in "Controls 02-controls" "Modes 03-modes" "Techniques 04-techniques"; do
    set -- $tab
    e2e_click_label "$1"
    e2e_move 1 1
    e2e_shot "$2"
done

# The first demo.
e2e_click_label "Watch demo" 1
e2e_wait 2
e2e_shot 05-demo
e2e_key Escape
e2e_wait 1
e2e_move 1 1
e2e_shot 06-techniques-again

e2e_key Escape
e2e_wait 1
e2e_shot 07-title
e2e_key Escape
e2e_wait_exit 0
