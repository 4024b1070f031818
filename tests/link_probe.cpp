// Linked with every module of one library and only the libraries that
// library may call: the link fails when a module calls anything else.
int main(void)
{
    return 0;
}
