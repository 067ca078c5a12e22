/* A program that only carries a version note, for the file-version tests. */
int main(void)
{
    return 0;
}
