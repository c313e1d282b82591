// upper case JS
