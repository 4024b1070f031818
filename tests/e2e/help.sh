# The help: each page by its tab, a demo started from the Techniques page
# and left with Escape, and back to the title.

e2e_start
e2e_click 400 365
e2e_wait 1
e2e_move 1 1
e2e_shot 01-rules

for tab in "400 37 02-controls" "553 37 03-modes" "706 37 04-techniques"; do
    set -- $tab
    e2e_click "$1" "$2"
    e2e_move 1 1
    e2e_shot "$3"
done

# The first demo's picture.
e2e_click 617 150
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
